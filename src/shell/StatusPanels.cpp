// The main window's status bar: its panels stay in view while a message is shown.
#include "shell/StatusPanels.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace veldrin {

FeedbackPanel::FeedbackPanel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("FeedbackPanel"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void FeedbackPanel::SetLine(const QString& line) {
    line_ = line;
    setToolTip(line);
    setAccessibleName(line);
    Elide();
}

QSize FeedbackPanel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }
QSize FeedbackPanel::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

void FeedbackPanel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void FeedbackPanel::Elide() {
    const int room = contentsRect().width() - 2 * margin() - fontMetrics().averageCharWidth() / 2;
    setText(fontMetrics().elidedText(line_, Qt::ElideRight, std::max(room, 0)));
}

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    feedback_ = new FeedbackPanel(this);
    connect(this, &QStatusBar::messageChanged, feedback_, &FeedbackPanel::SetLine);
}

void TStatusBar::paintEvent(QPaintEvent*) {
    // The bar's own background only: the message is in its panel, and the panels are
    // labels that draw their own frames.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
}

}  // namespace veldrin
