#pragma once
// The user guide in a window of the program's own, so that help needs no browser.
#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace veldrin {

// Shows the installed guide (local HTML) at a topic's anchor. Links inside the guide move
// within it; a link that leaves it goes to the desktop's opener, and is the only thing that
// needs a browser. One window for the whole run, raised again at each topic.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Loads the guide at url (a local file) and scrolls to its fragment, when it has one.
    void ShowTopic(const QUrl& url);

    QTextBrowser* Browser = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* ForwardButton = nullptr;
    QPushButton* ContentsButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    QUrl guide_;
};

}  // namespace veldrin
