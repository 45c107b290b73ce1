#pragma once
// The one place that includes the WebView2 SDK's header. Interfaces are asked for by their IID
// constants (IID_ICoreWebView2_4 and so on), which the header defines: mingw-w64 has no
// __declspec(uuid), so __uuidof works only where __CRT_UUID_DECL was written out by hand.
#include <windows.h>

#include <objbase.h>

#include <WebView2.h>
