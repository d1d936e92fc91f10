#pragma once

// The parameters a person sets in a module and a write request carries, in
// the order of the frame (module_parameter_list.h).
enum class ModuleParameter {
#define MODULE_PARAMETER(name, offset, size) name,
#include "wire/module_parameter_list.h"
#undef MODULE_PARAMETER
};

// The fields of a read reply (and, up to the last parameter, of a write
// request and its echo), where each sits in the frame: the parameters, then
// the module's hardware number and software version. Every reader and
// writer of a frame takes the places from here.
enum class ReplyField {
#define MODULE_PARAMETER(name, offset, size) name,
#include "wire/module_parameter_list.h"
#undef MODULE_PARAMETER
    Hardware,
    Software
};

struct ReplyFieldPlace {
    ReplyField field;
    int offset; // of its first byte, from 0
    int size;   // in bytes, the high byte first
};

// In the order of the frame.
constexpr ReplyFieldPlace replyFieldPlaces[] = {
#define MODULE_PARAMETER(name, offset, size) {ReplyField::name, offset, size},
#include "wire/module_parameter_list.h"
#undef MODULE_PARAMETER
    {ReplyField::Hardware, 31, 1},
    {ReplyField::Software, 32, 1},
};

constexpr int moduleParameterCount = int(ReplyField::Hardware);

// The field a parameter's code travels in.
constexpr ReplyField fieldOf(ModuleParameter parameter)
{
    return ReplyField(int(parameter));
}

constexpr ReplyFieldPlace placeOf(ReplyField field)
{
    for (const ReplyFieldPlace& place : replyFieldPlaces) {
        if (place.field == field)
            return place;
    }
    return replyFieldPlaces[0];
}

// Where the field's digits begin in the frame's hex text (from 1, as the
// window's codec counts), and how many there are.
constexpr int digitStartOf(ReplyField field)
{
    return 2 * placeOf(field).offset + 1;
}

constexpr int digitCountOf(ReplyField field)
{
    return 2 * placeOf(field).size;
}
