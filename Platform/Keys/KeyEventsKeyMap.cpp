#include "Platform/Keys/KeyEventsKeyMap.h"

#include "Platform/Keys/MediaKey.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <array>

#include "Platform/Keys/KeyEvents.h"

namespace tavirel::KeyEventsKeyMap {

namespace {

constexpr std::array<KeyEventsKeyMapping, 63> keyTable { {
    { 0, XK_a, KEY_A },
    { 1, XK_s, KEY_S },
    { 2, XK_d, KEY_D },
    { 3, XK_f, KEY_F },
    { 4, XK_h, KEY_H },
    { 5, XK_g, KEY_G },
    { 6, XK_z, KEY_Z },
    { 7, XK_x, KEY_X },
    { 8, XK_c, KEY_C },
    { 9, XK_v, KEY_V },
    { 11, XK_b, KEY_B },
    { 12, XK_q, KEY_Q },
    { 13, XK_w, KEY_W },
    { 14, XK_e, KEY_E },
    { 15, XK_r, KEY_R },
    { 16, XK_y, KEY_Y },
    { 17, XK_t, KEY_T },
    { 18, XK_1, KEY_1 },
    { 19, XK_2, KEY_2 },
    { 20, XK_3, KEY_3 },
    { 21, XK_4, KEY_4 },
    { 22, XK_6, KEY_6 },
    { 23, XK_5, KEY_5 },
    { 24, XK_equal, KEY_EQUAL },
    { 25, XK_9, KEY_9 },
    { 26, XK_7, KEY_7 },
    { 27, XK_minus, KEY_MINUS },
    { 28, XK_8, KEY_8 },
    { 29, XK_0, KEY_0 },
    { 30, XK_bracketright, KEY_RIGHTBRACE },
    { 31, XK_o, KEY_O },
    { 32, XK_u, KEY_U },
    { 33, XK_bracketleft, KEY_LEFTBRACE },
    { 34, XK_i, KEY_I },
    { 35, XK_p, KEY_P },
    { 36, XK_Return, KEY_ENTER },
    { 37, XK_l, KEY_L },
    { 38, XK_j, KEY_J },
    { 39, XK_apostrophe, KEY_APOSTROPHE },
    { 40, XK_k, KEY_K },
    { 41, XK_semicolon, KEY_SEMICOLON },
    { 42, XK_backslash, KEY_BACKSLASH },
    { 43, XK_comma, KEY_COMMA },
    { 44, XK_slash, KEY_SLASH },
    { 45, XK_n, KEY_N },
    { 46, XK_m, KEY_M },
    { 47, XK_period, KEY_DOT },
    { 48, XK_Tab, KEY_TAB },
    { 49, XK_space, KEY_SPACE },
    { 50, XK_grave, KEY_GRAVE },
    { 51, XK_BackSpace, KEY_BACKSPACE },
    { 53, XK_Escape, KEY_ESC },
    { 72, XF86XK_AudioRaiseVolume, KEY_VOLUMEUP },
    { 73, XF86XK_AudioLowerVolume, KEY_VOLUMEDOWN },
    { 115, XK_Home, KEY_HOME },
    { 116, XK_Prior, KEY_PAGEUP },
    { 117, XK_Delete, KEY_DELETE },
    { 119, XK_End, KEY_END },
    { 121, XK_Next, KEY_PAGEDOWN },
    { 123, XK_Left, KEY_LEFT },
    { 124, XK_Right, KEY_RIGHT },
    { 125, XK_Down, KEY_DOWN },
    { 126, XK_Up, KEY_UP },
} };

constexpr std::array<KeyEventsModifierMapping, 4> modifierTable { {
    { KeyEventFlag::ctrl, XK_Control_L, KEY_LEFTCTRL },
    { KeyEventFlag::alt, XK_Alt_L, KEY_LEFTALT },
    { KeyEventFlag::super, XK_Super_L, KEY_LEFTMETA },
    { KeyEventFlag::shift, XK_Shift_L, KEY_LEFTSHIFT },
} };

} // namespace

std::span<const KeyEventsKeyMapping> keys() { return keyTable; }

std::span<const KeyEventsModifierMapping> modifiers() { return modifierTable; }

std::optional<KeyEventsKeyMapping> key(std::uint16_t virtualKey)
{
    for (const auto& mapping : keyTable)
        if (mapping.virtualKey == virtualKey)
            return mapping;
    return std::nullopt;
}

unsigned long playPauseKeysym() { return XF86XK_AudioPlay; }

std::uint16_t playPauseEvdevCode() { return KEY_PLAYPAUSE; }

std::optional<bool> playPauseKeyDown(int subtype, std::int64_t data1)
{
    return MediaKey::isKeyDown(subtype, data1, MediaKey::playPause);
}

} // namespace tavirel::KeyEventsKeyMap
