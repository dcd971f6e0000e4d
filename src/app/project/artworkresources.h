#pragma once

// The fixture artwork, profile badges and markers are compiled into this
// static library; whoever reads them first makes sure they are registered.
void initArtworkResources();
