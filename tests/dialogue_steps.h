// Stretches of the dialogue through a pipe: the keys typed and what the
// program writes for them, joined with + into a whole session, and the
// stretches of loading that the dialogue tests share.
#pragma once

#include <string>

#include "run_program.h"

struct Steps {
    std::string keys;
    std::string output;
    Steps operator+(const Steps& next) const { return {keys + next.keys, output + next.output}; }
};

// A name typed at its prompt and ended with Enter.
inline Steps whole_name(int kb, const std::string& name) {
    return {name + "\r", whole_prompt(kb) + name};
}
inline Steps even_name(int kb, const std::string& name) {
    return {name + "\r", even_prompt(kb) + name};
}
inline Steps pair_names(int kb, const std::string& even, const std::string& odd) {
    return even_name(kb, even) + Steps{odd + "\r", odd_prompt(kb) + odd};
}

// A name typed one byte past the length limit (4095 bytes), which rings,
// and then emptied with Backspace (erased through a pipe as BS, blank, BS),
// ended with Enter: an empty name.
inline Steps emptied_past_the_limit(int kb) {
    const std::string name(4095, 'n');
    std::string erased;
    for (size_t i = 0; i < name.size(); ++i) erased += "\b \b";
    return {name + "x" + std::string(name.size(), '\b') + "\r",
            whole_prompt(kb) + name + "\a" + erased};
}

// The size menu answered for a kb image: at the source menu.
inline Steps size_choice(int kb) {
    const std::string key = kb == 64 ? "2" : "1";
    return {key, SIZE_MENU + key + SOURCE_MENU};
}

// F at the source menu and the split question answered with answer (echoed
// as typed), up to the first name prompt.
inline Steps from_file(const std::string& answer) {
    return {"F" + answer, "F" + SPLIT_QUESTION + answer};
}

// The edit menu, shown after a good load and after each of its choices.
inline const Steps AT_EDIT_MENU = {"", EDIT_MENU};

// A whole image file loaded from the source menu, at the edit menu.
inline Steps load_whole(int kb, const std::string& name, const std::string& answer = "N") {
    return from_file(answer) + whole_name(kb, name) + AT_EDIT_MENU;
}
// An even/odd pair loaded from the source menu, at the edit menu.
inline Steps load_split(int kb, const std::string& even, const std::string& odd,
                        const std::string& answer = "Y") {
    return from_file(answer) + pair_names(kb, even, odd) + AT_EDIT_MENU;
}
// A whole image file loaded as the program's first steps.
inline Steps start_with(int kb, const std::string& name) {
    return size_choice(kb) + load_whole(kb, name);
}

// A load refused with message: back at the source menu.
inline Steps load_refused(const std::string& message) { return {"", message + SOURCE_MENU}; }

// Esc at the edit menu, or at a name prompt of loading: at the source menu.
inline const Steps TO_SOURCE_MENU = {"\x1b", SOURCE_MENU};
// Leaving the program with Esc from the source menu, and from the edit menu.
inline const Steps QUIT_FROM_SOURCE = {"\x1b\x1b", SIZE_MENU};
inline const Steps QUIT_FROM_EDIT = TO_SOURCE_MENU + QUIT_FROM_SOURCE;
