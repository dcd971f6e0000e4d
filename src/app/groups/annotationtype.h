#pragma once

#include "map/mapitem.h"

#include <QPixmap>
#include <QString>

#include <memory>

// One annotation entry of the element picker (the text box), with its
// picture and drag record.
class AnnotationType : public MapItem
{
    Q_OBJECT
public:
    AnnotationType(AnnotationType* parent, int type);
    ~AnnotationType() override;

    int type() const;
    void setType(int type);
    QString displayName() const;
    void setDisplayName(const QString& name);
    void setImageFile(const QString& file);
    // The picture at its own size, reloaded when another size is asked for.
    QPixmap pixmap(int size);

    QVariant data(int role) const override;
    QStringList mimeTypes() const override;
    bool mimeData(const QString& mimeType, QDataStream& stream) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
