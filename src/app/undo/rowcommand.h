#pragma once

#include "undo/makeactiveshowdirtycommand.h"

class ShowGroupList;

// Base of the edits of a show's timeline rows, named by show uid.
class RowCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    RowCommand(const QString& showUid, QObject* parent);

protected:
    // The show's rows; null (last error set for a missing show) when gone.
    ShowGroupList* rows();
    // Finishes a successful execute: push and stamp.
    bool done();

    QString m_showUid;
};
