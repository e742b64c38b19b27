// The usage-statistics client as the application framework sees it: the main loop keeps a session
// alive with one event or page view at a time. The screensaver shell supplies the client that sends
// them; this base sends nothing.
#pragma once

#include <string>

class GoogleAnalytics4
{
public:
    virtual ~GoogleAnalytics4() = default;
    // Asynchronous; failures are not reported to the caller.
    virtual void SendEvent(const std::string& eventName) {}
    virtual void SendPageView(const std::string& page) {}
};
