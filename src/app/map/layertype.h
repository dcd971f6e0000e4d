#pragma once

// The map's layers, in the numbering the project file and the layer selector use.
enum LayerType {
    NoLayer = 0,
    FixtureLayerType = 1,
    AddressLayerType = 2, // the DMX address map page
    EffectLayerType = 3,
    GroupLayerType = 4,
    BackgroundLayerType = 5, // background image and annotations
    ConfigurationLayerType = 6 // the controller configuration page
};
