#pragma once

#include <QDomElement>
#include <QString>

class QDomDocument;

// The configuration page's project-side lists, which the project's own
// controller saves and loads inside its element, after its ports: the
// player's triggers, the light-string controller's triggers, the USB show
// player's configuration and the alarms.
namespace ProjectSlots {

// Makes the lists, which every project has: made later, on the first save
// or open, they would come into being amid the project's data and keep pages
// of its heap resident after it goes.
void create();
// A model that fails clears ok; its element is appended all the same.
void appendElements(QDomDocument& doc, QDomElement& controllerElement, bool& ok);
// Each model finds its own element; their results are not reported.
void loadElements(QDomElement& controllerElement, QString& error);
// Empties both trigger lists and the alarm list and fills every slot afresh,
// whichever controllers the project lists. New and Open call it, before the
// undo history is cleared.
void reset();
// What New and Open do before the project's content changes: every
// controller of the model clears its project triggers and alarms, then
// reset() refills the lists.
void clearProjectTriggersAndAlarms();

} // namespace ProjectSlots
