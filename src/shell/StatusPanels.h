#pragma once
// The main window's status bar: its panels stay in view while a message is shown.
#include <QLabel>
#include <QStatusBar>
#include <QString>

class QPaintEvent;
class QResizeEvent;

namespace veldrin {

// A panel holding one line that may be longer than the panel: it shows as much as fits,
// with an ellipsis, and the whole line as its tooltip. It never asks for more width than
// it is given, so a long message cannot widen the window.
class FeedbackPanel : public QLabel {
    Q_OBJECT
public:
    explicit FeedbackPanel(QWidget* parent = nullptr);
    void SetLine(const QString& line);
    QString Line() const { return line_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();
    QString line_;
};

// The status bar of the main window. QStatusBar shows a message by hiding its panels and
// painting the text over where they stood; here the panels are all permanent and the
// message goes into a panel of its own at the right, so the view, the date under the
// pointer and today's date stay in view. showMessage, currentMessage and clearMessage
// keep their meaning, timeouts included.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    FeedbackPanel* Feedback() const { return feedback_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FeedbackPanel* feedback_ = nullptr;
};

}  // namespace veldrin
