// SPDX-License-Identifier: MIT
#include "ui/WindowActions.h"

#include "ui/Form11.h"

namespace Veltrane {

// Builds the table once, in a function-local static that is initialized on the first call, and
// returns the same vector on every call after that. Entries run in the order the Keys dialog lists
// them. Each entry gives an object name, an untranslated text, its keys and a lambda. The lambdas
// capture nothing, so each one converts to the plain function pointer in run. One action can own
// several keys: Right and MediaNext both read the next record. Negative jumpBy steps move back, so
// Ctrl+Left goes 10 records back. A keypad key carries KeypadModifier, so the keypad's plus and
// minus are listed as combinations of their own beside the plain keys.
const std::vector<WindowAction> &windowActions()
{
    // QT_TRANSLATE_NOOP marks the texts for translation where they stand.
    static const std::vector<WindowAction> actions = {
        {"actionReadNext",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Read next"),
         {Qt::Key_Right, Qt::Key_MediaNext},
         [](Form11 &window) { window.player().readNext(); }},
        {"actionReadPrevious",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Read previous"),
         {Qt::Key_Left, Qt::Key_MediaPrevious},
         [](Form11 &window) { window.player().readPrevious(); }},
        {"actionReload",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Reload: the first record"),
         {Qt::Key_Home, Qt::Key_F5},
         [](Form11 &window) { window.player().reload(); }},
        {"actionLastRecord",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "The last record"),
         {Qt::Key_End, Qt::CTRL | Qt::Key_End},
         [](Form11 &window) { window.player().jumpToLastRecord(); }},
        {"actionForward10",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "10 records forward"),
         {Qt::CTRL | Qt::Key_Right},
         [](Form11 &window) { window.player().jumpBy(10); }},
        {"actionBack10",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "10 records back"),
         {Qt::CTRL | Qt::Key_Left},
         [](Form11 &window) { window.player().jumpBy(-10); }},
        {"actionForward100",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "100 records forward"),
         {Qt::Key_PageDown},
         [](Form11 &window) { window.player().jumpBy(100); }},
        {"actionBack100",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "100 records back"),
         {Qt::Key_PageUp},
         [](Form11 &window) { window.player().jumpBy(-100); }},
        {"actionForward1000",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "1,000 records forward"),
         {Qt::CTRL | Qt::Key_PageDown},
         [](Form11 &window) { window.player().jumpBy(1000); }},
        {"actionBack1000",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "1,000 records back"),
         {Qt::CTRL | Qt::Key_PageUp},
         [](Form11 &window) { window.player().jumpBy(-1000); }},
        {"actionGoTo",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Go to a record or a time"),
         {Qt::CTRL | Qt::Key_G},
         [](Form11 &window) { window.showGoTo(); }},
        {"actionPlay",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Play"),
         {Qt::Key_MediaPlay},
         [](Form11 &window) { window.player().play(); }},
        {"actionPause",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Pause"),
         {Qt::Key_MediaPause, Qt::Key_MediaTogglePlayPause},
         [](Form11 &window) { window.player().pause(); }},
        {"actionPlayOrPause",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Play, or pause what runs"),
         {Qt::Key_P},
         [](Form11 &window) { window.player().playOrPause(); }},
        {"actionPlayFaster",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Play faster: \u00d71/8 to \u00d78"),
         {Qt::Key_Plus, Qt::KeypadModifier | Qt::Key_Plus, Qt::Key_Equal},
         [](Form11 &window) { window.player().playFaster(); }},
        {"actionPlaySlower",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Play slower"),
         {Qt::Key_Minus, Qt::KeypadModifier | Qt::Key_Minus},
         [](Form11 &window) { window.player().playSlower(); }},
        {"actionLoggedTiming",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions",
                           "Play at the log's own timing, or at a fixed interval"),
         {Qt::Key_T},
         [](Form11 &window) { window.player().toggleLoggedTiming(); }},
        {"actionFollow",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions",
                           "Follow the log as it is written: Play, Fast Forward and End wait at "
                           "its end for the next record; again to stop"),
         {Qt::Key_F},
         [](Form11 &window) { window.player().toggleFollowing(); }},
        {"actionOpenLogFile",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Open Log File"),
         {Qt::CTRL | Qt::Key_O},
         [](Form11 &window) { window.player().openLogFile(); }},
        {"actionSnapshot",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Snapshot"),
         {Qt::CTRL | Qt::Key_S},
         [](Form11 &window) { window.snapshot(); }},
        {"actionKeys",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "This list of keys"),
         {Qt::Key_F1},
         [](Form11 &window) { window.showKeys(); }},
        {"actionExit",
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Exit"),
         {Qt::CTRL | Qt::Key_Q},
         [](Form11 &window) { window.exitProgram(); }},
    };
    // The vector lives until the program ends, so a caller may keep this reference. Its texts are
    // still untranslated: WindowAction::text() translates them under the same
    // "Veltrane::WindowActions" context that QT_TRANSLATE_NOOP gave them, so the lookup finds
    // them.
    return actions;
}

// Lists the inputs that belong to no action, as pairs of what the user does and what it does.
// Nothing here binds them, so the wheel and the button keys are handled elsewhere; this is only
// their listing for the Keys dialog.
const std::vector<OtherInput> &otherInputs()
{
    // Both texts of each pair are marked under the WindowActions context. Whoever shows them must
    // translate each one with that same context, because the struct carries no translate call of
    // its own.
    static const std::vector<OtherInput> inputs = {
        {QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Mouse wheel"),
         QT_TRANSLATE_NOOP("Veltrane::WindowActions",
                           "One record a notch, towards you forward; with Ctrl, 10")},
        {QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Space, Return"),
         QT_TRANSLATE_NOOP("Veltrane::WindowActions", "Click the focused button")},
    };
    // This is a static built on the first call, like the actions table, and the same vector comes
    // back each time.
    return inputs;
}

} // namespace Veltrane
