#pragma once
// How a report table's cell formats and colours read in Qt, the same on
// screen and on paper.
#include <QColor>
#include <Qt>

#include <cstdint>

// The horizontal and vertical alignment of a cell's DT_ format flags.
Qt::Alignment GridCellAlignment(uint32_t format);
// A table colour (0x00BBGGRR) as a Qt colour.
QColor GridCellColour(uint32_t bgr);
