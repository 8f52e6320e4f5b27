// The user guide in a window of the program's own, so that help needs no browser.
#include "shell/HelpWindow.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace veldrin {

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Veldrin user guide"));
    resize(760, 620);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Anchors and pages of the guide open here; anything else (a web address) goes to the
    // desktop, never into this window, which shows the local guide only.
    Browser->setOpenLinks(false);
    connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        QUrl target = Browser->source().resolved(link);
        if (target.isLocalFile() && target.adjusted(QUrl::RemoveFragment) == guide_.adjusted(QUrl::RemoveFragment)) {
            Browser->setSource(target);
            return;
        }
        QDesktopServices::openUrl(target);
    });
    BackButton = new QPushButton(QStringLiteral("&Back"), this);
    ForwardButton = new QPushButton(QStringLiteral("&Forward"), this);
    ContentsButton = new QPushButton(QStringLiteral("C&ontents"), this);
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    connect(BackButton, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardButton, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QPushButton::setEnabled);
    connect(ContentsButton, &QPushButton::clicked, this, [this] { Browser->setSource(guide_.adjusted(QUrl::RemoveFragment)); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BackButton);
    buttons->addWidget(ForwardButton);
    buttons->addWidget(ContentsButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Browser);
}

void THelpWindow::ShowTopic(const QUrl& url) {
    guide_ = url;
    // The same page again only scrolls; a fresh start reads the file (an update of the
    // program may have replaced it).
    if (Browser->source().adjusted(QUrl::RemoveFragment) != url.adjusted(QUrl::RemoveFragment)) {
        Browser->clearHistory();
        Browser->setSource(url.adjusted(QUrl::RemoveFragment));
    }
    if (url.hasFragment()) Browser->scrollToAnchor(url.fragment());
    else Browser->verticalScrollBar()->setValue(0);
    show();
    raise();
    activateWindow();
}

}  // namespace veldrin
