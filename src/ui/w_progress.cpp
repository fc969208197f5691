#include "w_progress.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace ui {

ProgressStrip::ProgressStrip(const QString& name, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label_progress"));
    m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar_progress"));
    m_bar->setRange(0, 1000);
    m_bar->setFormat(QStringLiteral("%p%"));
    m_cancel = new QPushButton(QStringLiteral("취소"), this);
    m_cancel->setFixedWidth(56);
    m_cancel->setObjectName(QStringLiteral("btn_cancel"));
    m_cancel->setToolTip(QStringLiteral("검색을 멈춥니다. (Esc)"));
    connect(m_cancel, &QPushButton::clicked, this, &ProgressStrip::cancelRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    row->addWidget(m_label);
    row->addWidget(m_bar, 1);
    row->addWidget(m_cancel);

    hide();
    parent->installEventFilter(this);
    placeOverParent();
}

void ProgressStrip::begin(const QString& text, bool cancellable)
{
    m_label->setText(text);
    m_cancel->setVisible(cancellable);
    setProgress(0);
    placeOverParent();
    raise();
}

void ProgressStrip::setProgress(int permille)
{
    m_permille = permille;
    if (permille < 0) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, 1000);
    m_bar->setValue(std::min(permille, 1000));
}

QString ProgressStrip::text() const
{
    return m_label->text();
}

bool ProgressStrip::cancellable() const
{
    return !m_cancel->isHidden();
}

bool ProgressStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeOverParent();
    return QFrame::eventFilter(watched, event);
}

void ProgressStrip::placeOverParent()
{
    const QWidget* p = parentWidget();
    setGeometry(0, p->height() - kHeight, p->width(), kHeight);
}

} // namespace ui
