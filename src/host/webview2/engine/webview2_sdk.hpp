#pragma once
// The WebView2 SDK's declarations, included from here only, and the names
// of the IIDs of its interfaces that the program implements or asks for.
// The build writes the shim that lets WebView2.h find MinGW's eventtoken.h.

#include <WebView2.h>

#include "host/webview2/engine/interface_id.hpp"

namespace brindlex::windows {

// Objects the program hands to the engine.
BRINDLEX_COM_INTERFACE(ICoreWebView2EnvironmentOptions);
BRINDLEX_COM_INTERFACE(ICoreWebView2EnvironmentOptions4);
BRINDLEX_COM_INTERFACE(ICoreWebView2CustomSchemeRegistration);

// Completion and event handlers.
BRINDLEX_COM_INTERFACE(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2ExecuteScriptCompletedHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2WebResourceRequestedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2WebMessageReceivedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2NavigationStartingEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2NavigationCompletedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2NewWindowRequestedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2PermissionRequestedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2ProcessFailedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2DocumentTitleChangedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2SourceChangedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2HistoryChangedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2ContainsFullScreenElementChangedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2WindowCloseRequestedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2ZoomFactorChangedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2AcceleratorKeyPressedEventHandler);
BRINDLEX_COM_INTERFACE(ICoreWebView2DownloadStartingEventHandler);

// Interfaces the program asks the engine's objects for.
BRINDLEX_COM_INTERFACE(ICoreWebView2);
BRINDLEX_COM_INTERFACE(ICoreWebView2Environment);
BRINDLEX_COM_INTERFACE(ICoreWebView2Controller);

}  // namespace brindlex::windows
