#pragma once

#include "map/mapitemfactory.h"

#include <QList>
#include <QString>

class Annotation;
class AnnotationType;
class MapWidget;
class Path;
class QObject;

// Builds the element picker's annotation branch and makes annotations by type.
class AnnotationFactory : public MapItemFactory
{
public:
    AnnotationFactory() = default;

    // A structural root, a category inside it and the text box entry; the
    // category is returned.
    MapItem* createItemTree(QObject* parent) override;

    static QList<AnnotationType*> CreateAnnotationTypes(QObject* parent);
    // Null for any type but 0, the text box.
    static Annotation* CreateAnnotation(QObject* parent, MapWidget& map, int type);
    static Annotation* CreateAnnotation(QObject* parent, MapWidget& map, QString& name);
    // 0 for "Rectangular Annotation", -1 for anything else.
    static int translateAnnotationTypeNameToInt(const QString& name);
    // A registered path: the text box's 250 x 100 rectangle for type 0, empty otherwise.
    static Path* createPathFromAnnotationType(QObject* parent, int type);
};
