#include "colorlisteditwidget.h"

#include "colorlistpicker.h"
#include "paletteeditor.h"

ColorListEditWidget::ColorListEditWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorListEditWidget"));
    m_cp = new PaletteEditor(true, this, false);
    m_cp->setObjectName(QStringLiteral("cp"));
    m_cp->setWindowFlags(Qt::Popup);
    // The list is recorded as the item editor commits, not on the popup's
    // OK: its owner makes the colours the project's then.
    m_cp->setAdjustsUidsOnAccept(false);
    m_clp = new ColorListPicker(this);
    m_clp->setObjectName(QStringLiteral("clp"));
    m_clp->setVisible(true);
    connect(m_clp, &ColorListPicker::editColor, this, &ColorListEditWidget::on_clp_editColor);
}

QString ColorListEditWidget::text() const { return m_clp->text(); }

void ColorListEditWidget::setText(const QString& text) { m_clp->setText(text); }

void ColorListEditWidget::on_clp_editColor(const QString& color)
{
    // The reset drops the previous opening's connections.
    m_cp->reset();
    m_cp->setStartColor(color);
    connect(m_cp, &PaletteEditor::accepted, m_clp, &ColorListPicker::onColorChanged);
    connect(m_cp, &PaletteEditor::colorChanged, m_clp, &ColorListPicker::onSetColor);
    connect(m_cp, &PaletteEditor::canceled, m_clp, &ColorListPicker::onCancelledColor);
    const QSize hint = minimumSizeHint();
    setFixedSize(qMax(m_clp->width(), hint.width()), qMax(m_clp->height(), hint.height()));
    m_cp->move(mapToGlobal(QPoint(0, m_clp->y() + m_clp->height())));
    PaletteEditor::restoreSize(m_cp);
    m_cp->show();
}
