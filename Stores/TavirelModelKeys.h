#pragma once

#include "Core/StoredKeys.h"

namespace tavirel {

// The keys the application model stores its settings under: each setting under its property name, and
// the tour's two keys. They stand in the one list of every key this version stores (Core/StoredKeys.h);
// this name is apart from the model, so that what reads and writes stored texts of its own (the
// shortcut texts) names them without the model.
using TavirelModelKeys = StoredKeys;

} // namespace tavirel
