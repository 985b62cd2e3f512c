#pragma once

#include <QByteArray>

namespace ZQtUtilTest {

// Values of a settings file as QSettings writes QDataStream data ("@Variant(...)", its bytes
// escaped), shaped to cost a reader that decodes them its memory or its stack.

// A list that claims `count` elements and holds none: for 2^31 - 1, Qt 5 reserves room for
// all of them at once, which ends the process.
QByteArray SerializedClaimedList(quint32 count);
// Lists nested `depth` deep, each the one element of the one before, around the text "Yes":
// decoding them recurses once per level, past the end of the stack.
QByteArray SerializedNestedLists(int depth);

} // namespace ZQtUtilTest
