#pragma once
#include <cairo.h>

#include <cstdint>

// Drawing routines shared by the sheets and the screen pictures.
namespace datagen {

// Gem of colour 1..12; frame 0 whole, 1 cracked, 2 dissolving.
void DrawGem(cairo_t* cr, int colour, double cx, double cy, double r, int frame);
// Bonus of kind 1..8 (hammer, sap, clock, magic lamp, money, x2, x3, angry chip) in a 40-px cell.
void DrawBonusIcon(cairo_t* cr, int kind, double cx, double cy);
void DrawHammer(cairo_t* cr, double cx, double cy, double s, double angle, bool glow);
void DrawCoin(cairo_t* cr, double cx, double cy, double r);
void DrawMultiplier(cairo_t* cr, double cx, double cy, double r, int n);
void DrawAngryChip(cairo_t* cr, double cx, double cy, double r);
// Arrow pointer with its tip at (x, y), about 16 x 26 px at scale 1.
void DrawPointer(cairo_t* cr, double x, double y, double s, uint32_t fill);
// Pointing hand with the finger tip near (x + 7s, y).
void DrawHand(cairo_t* cr, double x, double y, double s, bool pressed);

}  // namespace datagen
