// Sends a CMailMessage over SMTP through libcurl. The connection must switch to TLS (STARTTLS) and
// the relay's certificate must be valid for its host name, or nothing is sent: the mail carries
// logs and process memory.
#pragma once

#include <string>

class CMailMessage;

// relay: a host name, optionally followed by ":" and a port (25 when none is given). The envelope
// goes from and to the message's recipient. True when the relay accepted the mail.
bool SendMailBySmtp(CMailMessage& message, const std::string& relay);

// The transfer's address for a relay: "smtp://", the host and its port.
std::string BuildSmtpUrl(const std::string& relay);
// The relay's host name, which its certificate must name.
std::string SmtpRelayHost(const std::string& relay);
