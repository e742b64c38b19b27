// The settings program's usage statistics: the report that the dialog has opened, and the events
// of its buttons. The program carries no statistics client yet, so these send nothing; the dialog
// already calls them where the reports belong.
#pragma once

// The dialog has started: the machine's monitors and languages with one page view.
void SendSettingsUsageEvent();

// One named event, such as "VisitWebsiteClicked".
void SendSettingsEvent(const char* eventName);
