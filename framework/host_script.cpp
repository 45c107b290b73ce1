/*
 * Works by text alone: script `f` and function `g` give `(f)(g);`, with nothing escaped.
 */
#include "framework/host_script.h"

namespace zuvo::fw {

std::string call_with_host_function(std::string_view host_script, std::string_view host_function) {
    std::string call = "(";
    call += host_script;
    call += ")(";
    call += host_function;
    call += ");";
    return call;
}

}  // namespace zuvo::fw
