#pragma once
// The out-of-process control: with ZUVO_STANDIN_CONTROL=<file> set, a loopback TCP server on a
// thread of its own, its port written into <file>, taking one JSON object per line
// ({"call": "<name>", ...arguments}) and answering one line each ({"result": ...} or
// {"error": "..."}). Each call runs on the UI thread.
namespace standin {

// Started by the first loader call on the UI thread; nothing without the variable.
void start_control_server_once();

}  // namespace standin
