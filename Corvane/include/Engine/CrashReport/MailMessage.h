// A MIME mail built line by line for an SMTP upload: the header setters append their lines at once
// (in the order called), AddAttachment reads and encodes a file, and the part lines are added when
// the first line is asked for. The sender hands the lines to libcurl one read at a time.
//
//   CMailMessage mail;
//   mail.SetRecipient("support@example.com");
//   mail.SetSender("support@example.com", "Product Name");
//   mail.SetSubject("Crash report data");
//   mail.AddAttachment("C:\\logs\\Product.log", "Product.txt");
//   SendMailBySmtp(mail, relay);
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CMailMessage
{
public:
    struct Attachment
    {
        std::string name;
        // The file's base64 text in lines of 72 characters, each ending with CR LF.
        std::vector<std::string> lines;
    };

    CMailMessage() = default;

    void SetRecipient(const std::string& address);
    void SetSender(const std::string& address, const std::string& displayName);
    void SetSubject(const std::string& subject);
    // A file that cannot be read adds nothing. An empty name takes the part of the path after its
    // last backslash.
    void AddAttachment(const std::string& path, const std::string& name);

    const std::string& GetRecipient() const { return m_strRecipient; }
    const std::vector<Attachment>& GetAttachments() const { return m_Attachments; }

    // Appends the part lines (once; NextLine does it on its first call).
    void Build();
    // The next line with its CR LF; empty when none is left.
    std::string NextLine();
    bool HasMoreLines() const;

    // Copies as much of the next text as fits into the buffer (the rest of a long line follows on
    // the next call) and returns the number of bytes copied, 0 at the end of the mail.
    size_t Read(char* buffer, size_t size);

private:
    void AddLine(const std::string& text);
    void AddPartLines(const Attachment& attachment, bool multipart);

    std::string m_strRecipient;
    std::vector<std::string> m_Lines;
    std::vector<Attachment> m_Attachments;
    size_t m_uNextLine = 0;
    bool m_bBuilt = false;
    // What did not fit into the last read.
    std::string m_strPending;
};

// libcurl's read callback over a CMailMessage (the user pointer).
size_t MailReadCallback(char* buffer, size_t size, size_t count, void* message);
