// The key codes the program tells apart, as the DOS console codes them:
// what read_key gives, and what the terminal's sequences are made into.
#pragma once

constexpr int KEY_EXTENDED = 0x00;  // first of an extended key's two codes, the scan code next
constexpr int KEY_CTRL_C = 0x03;
constexpr int KEY_BACKSPACE = 0x08;
constexpr int KEY_TAB = 0x09;
constexpr int KEY_ENTER = 0x0D;
constexpr int KEY_ESC = 0x1B;
constexpr int KEY_DEL = 0x7F;  // what most terminals send for Backspace
