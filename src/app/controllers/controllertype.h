#pragma once

// The kind of a controller; the number is what the project file stores.
enum class ControllerType : int {
    Os3 = 0, // third-generation show player on USB
    Ostrel2 = 1, // second-generation player, no longer supported
    Fenrow = 2, // Ethernet light-string controller
    Project = 3, // the project's own controller
    Brisel = 4 // USB show player
};
