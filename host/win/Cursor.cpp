/*
 * Keeps one process-wide cursor handle and swaps it on request; SetCursor returns the previous
 * handle so that a caller can restore it afterwards.
 */
#include "Cursor.h"

namespace {

// The handles are the resource ids: nothing is drawn, only told apart.
HCURSOR FromId(UINT_PTR id) { return reinterpret_cast<HCURSOR>(id); }

HCURSOR current = FromId(32512);
int waitCount = 0;

} // namespace

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
  if (module || !IS_INTRESOURCE(name)) return nullptr;
  const UINT_PTR id = reinterpret_cast<UINT_PTR>(name);
  if (id != reinterpret_cast<UINT_PTR>(IDC_ARROW) && id != reinterpret_cast<UINT_PTR>(IDC_WAIT)) return nullptr;
  return FromId(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR before = current;
  current = cursor;
  // LoadCursorW gives equal handles for equal ids, so comparing suffices; setting the wait cursor
  // twice running counts twice.
  if (cursor && cursor == LoadCursorW(nullptr, IDC_WAIT)) ++waitCount;
  return before;
}

HCURSOR GetCursor() { return current; }

int GetWaitCursorCount() { return waitCount; }
