#pragma once

// The program's pictures, drawn from SVG files built into the program
// (library lw_pictures): the program's picture, a listing page marked with
// the letters VB (window icon, drag picture of the file list), and the drop
// picture, a hand laying down a sheet of paper (shown over a drop target).
//
// Sizes are in device pixels; the pixmaps are square with a transparent
// background. Need a QGuiApplication.

#include <QIcon>
#include <QPixmap>
#include <QPoint>

namespace lw {

// ProgramIcon: the program's picture at 16, 24, 32, 48, 64, 128 and 256 px.
QIcon ProgramIcon();

// ProgramPicture: the program's picture, size x size.
QPixmap ProgramPicture(int size);

// DropSheetPicture: the drop picture, size x size.
QPixmap DropSheetPicture(int size);

// DropSheetHotSpot: the point of DropSheetPicture(size) that marks the drop
// position, near the sheet's bottom-left corner (for a QCursor or QDrag).
QPoint DropSheetHotSpot(int size);

}  // namespace lw
