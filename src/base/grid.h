// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tavrino {

// Both grids: five rows of ten boxes, numbered row by row from the top left.
inline constexpr int GridColumns = 10;
inline constexpr int GridRows = 5;
inline constexpr int GridSize = GridRows * GridColumns;

constexpr int gridRow(int index)
{
    return index / GridColumns;
}
constexpr int gridColumn(int index)
{
    return index % GridColumns;
}
constexpr int gridIndex(int row, int column)
{
    return row * GridColumns + column;
}

// The arrow keys' virtual-key codes, which move the focus within a grid.
inline constexpr int KeyLeft = 37;
inline constexpr int KeyUp = 38;
inline constexpr int KeyRight = 39;
inline constexpr int KeyDown = 40;

} // namespace tavrino
