/*
 * Formats an HRESULT as text through AMGetErrorTextA and a stack buffer.
 */
#include "support/hresult_matchers.h"

#include "dshow/errors.h"

std::string HrText(HRESULT hr) {
    char text[MAX_ERROR_TEXT_LEN];
    AMGetErrorTextA(hr, text, MAX_ERROR_TEXT_LEN);
    return text;
}
