#pragma once
// Where an information screen draws a layout's preview. A layout's pictures
// cover its whole 2047-unit canvas while the machine takes only the part
// its size gives, from the top-left corner; the preview shows that part as
// large as its frame allows, in its own shape, centred.

#include <cstdint>

namespace orvex::frontend {

struct PreviewSize {
    int32_t NativeWidth = 0;
    int32_t NativeHeight = 0;
    int32_t MachineWidth = 0;
    int32_t MachineHeight = 0;
};

struct PreviewPlace {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;  // virtual units
    float U1 = 1, V1 = 1;                            // the part of the picture shown
};

// The native size when the layout gives one, else its machine size, else
// the whole canvas; a size past the canvas shows the picture's full side.
PreviewPlace FitPreview(const PreviewSize& size, float left, float top, float right, float bottom);

}  // namespace orvex::frontend
