// Reads a DXF drawing section by section: the header's units, the layer table (which layers
// are hidden), the block definitions, and the entities of model space, handed over one at a
// time so that a drawing of millions of entities is never held whole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>

#include "drawing/drawing.h"
#include "drawing/group_reader.h"

// Receives each model-space entity in file order (paper-space entities are left out). Return
// false to stop reading; the reader then returns -1 with the error the callback set.
using EntityCallback = std::function<bool(Entity& entity, DrawingError& error)>;

// 0: read to the end (an EOF line or the end of the input); -1: error says why and where.
// The context receives the tables and blocks; they are complete before the first
// model-space entity when the drawing keeps the usual section order.
int ReadDrawing(std::FILE* file, const DrawingLimits& limits, DrawingContext& context,
                const EntityCallback& onentity, DrawingError& error);

// The same from memory (tests and fuzzing).
int ReadDrawingMemory(const void* data, std::size_t size, const DrawingLimits& limits,
                      DrawingContext& context, const EntityCallback& onentity, DrawingError& error);
