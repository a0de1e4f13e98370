#pragma once

// A drawing laid over the editor's picture: it stays an object that can be picked, moved and
// changed until it is drawn into the picture's pixels. Coordinates are picture pixels, kept
// unrounded so that drawing at any zoom stays exact.

#include "imaging/picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvello {

enum class AnnotationKind : std::uint8_t {
    Arrow,       // points: tail, head
    Line,        // points: two ends
    Rectangle,   // points: two opposite corners
    Ellipse,     // points: two opposite corners of its bounding box
    Pen,         // points: the freehand path
    Highlighter, // points: the freehand path, drawn translucent and broad
    Text,        // points: the top-left corner of its box
    StepMarker,  // points: the centre of its circle
    Pixelate,    // points: two opposite corners of the area
};

struct PointF {
    double x = 0;
    double y = 0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct Annotation {
    AnnotationKind kind = AnnotationKind::Line;
    std::vector<PointF> points;
    Rgb colour{255, 0, 0};
    double width = 3; // line width in picture pixels
    // Text and step markers.
    std::string text; // UTF-8, lines separated by '\n'
    std::string fontFamily;
    int fontSize = 20; // pixel height of the font
    bool textBox = false;
    Rgb boxColour{255, 255, 255};
    int number = 0;
    // The size of the text's lines as last laid out by the drawing side: picking needs it and
    // measuring needs fonts, which this side does not have.
    double textWidth = 0;
    double textHeight = 0;
    int blockSize = 10; // the side of a pixelated block

    friend bool operator==(const Annotation&, const Annotation&) = default;
};

using AnnotationList = std::vector<Annotation>;

// The highlighter's line is this much broader than the width chosen, and this opaque (of 255).
inline constexpr double HighlighterBreadth = 4;
inline constexpr int HighlighterAlpha = 100;

} // namespace parvello
