/*
 * Looks up a menu item's key combination by the item's name in one fixed table, and returns it
 * either as a QKeySequence or as text to show beside the item. A name missing from the table, such
 * as formatStrikethrough, gets an empty sequence and empty text.
 */
#include "State/MenuShortcuts.h"

#include <QHash>

namespace {

const QHash<QString, int> &keys()
{
    constexpr int ctrl = Qt::CTRL;
    constexpr int shift = Qt::SHIFT;
    constexpr int alt = Qt::ALT;
    // Built once, on the first call, as a function-local static. Qt maps Qt::CTRL to the Command
    // key on macOS, so one table serves every platform.
    static const QHash<QString, int> table = {
        {QStringLiteral("newNote"), ctrl | Qt::Key_N},
        {QStringLiteral("open"), ctrl | Qt::Key_O},
        {QStringLiteral("importMarkdown"), ctrl | shift | Qt::Key_O},
        {QStringLiteral("settings"), ctrl | Qt::Key_Comma},
        {QStringLiteral("quit"), ctrl | Qt::Key_Q},
        {QStringLiteral("undo"), ctrl | Qt::Key_Z},
        {QStringLiteral("redo"), ctrl | shift | Qt::Key_Z},
        {QStringLiteral("cut"), ctrl | Qt::Key_X},
        {QStringLiteral("copy"), ctrl | Qt::Key_C},
        {QStringLiteral("paste"), ctrl | Qt::Key_V},
        {QStringLiteral("selectAll"), ctrl | Qt::Key_A},
        {QStringLiteral("findInAllNotes"), ctrl | shift | Qt::Key_F},
        {QStringLiteral("toggleSplitView"), ctrl | shift | Qt::Key_L},
        {QStringLiteral("togglePreview"), ctrl | shift | Qt::Key_P},
        {QStringLiteral("readerMode"), ctrl | shift | Qt::Key_R},
        {QStringLiteral("sendAsEmail"), ctrl | shift | Qt::Key_M},
        {QStringLiteral("export"), ctrl | shift | Qt::Key_E},
        {QStringLiteral("aiAssistant"), ctrl | shift | Qt::Key_J},
        {QStringLiteral("formatBold"), ctrl | Qt::Key_B},
        {QStringLiteral("formatItalic"), ctrl | Qt::Key_I},
        {QStringLiteral("formatLink"), ctrl | Qt::Key_K},
        {QStringLiteral("formatCodeBlock"), ctrl | shift | Qt::Key_K},
        {QStringLiteral("heading1"), ctrl | alt | Qt::Key_1},
        {QStringLiteral("heading2"), ctrl | alt | Qt::Key_2},
        {QStringLiteral("heading3"), ctrl | alt | Qt::Key_3},
        {QStringLiteral("heading4"), ctrl | alt | Qt::Key_4},
        {QStringLiteral("heading5"), ctrl | alt | Qt::Key_5},
        {QStringLiteral("heading6"), ctrl | alt | Qt::Key_6},
        {QStringLiteral("formatTaskList"), ctrl | Qt::Key_L},
        {QStringLiteral("markdownGuide"), ctrl | Qt::Key_Slash},
    };
    return table;
}

} // namespace

QKeySequence MenuShortcuts::forItem(const QString &itemName)
{
    // Every entry includes a key code, so no entry is 0, and 0 can mark a missing name.
    const int key = keys().value(itemName, 0);
    return key ? QKeySequence(key) : QKeySequence();
}

QString MenuShortcuts::displayText(const QString &itemName)
{
    // NativeText follows the platform: heading2 shows as "Ctrl+Alt+2" on Windows and Linux, and as
    // modifier symbols on macOS.
    return forItem(itemName).toString(QKeySequence::NativeText);
}
