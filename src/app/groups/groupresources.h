#pragma once

// Registers the groups' artwork (layout previews, type icons) once; the
// library is static, so its resources need an explicit start.
void initGroupResources();
