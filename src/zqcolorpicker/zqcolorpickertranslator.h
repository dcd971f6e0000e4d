#pragma once

#include "zqcolorpicker/itranslaterlib.h"

#include <QObject>
#include <QSize>
#include <QString>

class QPainter;
class QStyleOptionViewItem;

namespace ZqColorPickerLib {

// Shows a property whose value is a colour uid as a swatch of the colour's
// screen colour followed by the colour's name. One per process.
class ZqColorPickerTranslator : public QObject, public ITranslaterLib
{
    Q_OBJECT
public:
    static ZqColorPickerTranslator* Instance();

    // An image of the cell for the uid in value.
    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override;
    QVariant fromEdit(const QVariant& value) override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QString& uid) const;
    void paint(QPainter& painter, const QStyleOptionViewItem& option, const QString& uid) const;

private:
    ZqColorPickerTranslator() = default;
};

} // namespace ZqColorPickerLib
