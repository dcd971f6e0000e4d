#pragma once

#include <QDomDocument>
#include <QDomElement>

// Where a model writes its element: a container begins, receives its children
// one by one, each complete, and ends. Building the tree keeps every child;
// writing the file (DomStreamWriter) writes each child out as it comes and
// lets it go, so a large project is never held as one document.
class DomElementSink
{
public:
    virtual ~DomElementSink() = default;

    // The document the elements are made in.
    virtual QDomDocument& document() = 0;
    // Starts an element whose attributes are set and whose children follow,
    // inside the element begun last (the top one when none is open).
    virtual void begin(const QDomElement& element) = 0;
    // A whole child of the element begun last; a null element adds nothing.
    virtual void add(const QDomElement& child) = 0;
    // Ends the element begun last.
    virtual void end() = 0;
};
