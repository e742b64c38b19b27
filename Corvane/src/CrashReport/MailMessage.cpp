/*
 * Builds a mail as a list of CRLF-ended lines and hands them out one line at a time or as bytes
 * through a read callback. Header setters append their line at once, in call order. An attachment
 * is read and base64-encoded when it is added, but its lines join the mail only in Build. Build
 * runs once, on the first NextLine or Read, so every header and attachment must be added before
 * reading starts. One attachment follows the mail headers directly, and several are wrapped in
 * multipart/mixed boundary lines.
 */
#include "Engine/CrashReport/MailMessage.h"

#include "Engine/Utils/Base64.h"
#include "Engine/Utils/FileSize.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr char kLineEnd[] = "\r\n";
// 72 base64 characters carry 54 bytes, so a 54-byte file fills exactly one line.
constexpr size_t kBase64LineLength = 72;
// Between "==" marks, so that it can never begin a base64 line.
constexpr char kBoundary[] = "==cd42448edf10bca4640bc7d6365e1961==";

struct FileCloser
{
    void operator()(FILE* file) const { fclose(file); }
};

bool ReadWholeFile(const std::string& path, std::vector<char>& bytes)
{
    // The unique_ptr closes the file on every return path.
    const std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    const int64_t size = GetStreamSize(file.get());
    // A negative size is a failed query; a size above SIZE_MAX could not fit in the vector, so the
    // file counts as unreadable.
    if (size < 0 || static_cast<uint64_t>(size) > SIZE_MAX)
        return false;
    bytes.resize(static_cast<size_t>(size));
    // An empty file succeeds without a read; a short read fails, and the caller then leaves the
    // file out.
    return bytes.empty() || fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

std::string NameAfterLastBackslash(const std::string& path)
{
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void CMailMessage::AddLine(const std::string& text)
{
    m_Lines.push_back(text + kLineEnd);
}

void CMailMessage::SetRecipient(const std::string& address)
{
    m_strRecipient = address;
    // The bare address is also kept for GetRecipient.
    AddLine("To: <" + address + ">");
}

void CMailMessage::SetSender(const std::string& address, const std::string& displayName)
{
    AddLine("From: " + displayName + " <" + address + ">");
}

void CMailMessage::SetSubject(const std::string& subject)
{
    AddLine("Subject: " + subject);
}

void CMailMessage::AddAttachment(const std::string& path, const std::string& name)
{
    std::vector<char> bytes;
    // An unreadable file is dropped without any trace in the mail.
    if (!ReadWholeFile(path, bytes))
        return;
    const std::string text = Base64Encode(bytes.data(), bytes.size());
    Attachment attachment;
    // An empty name falls back to the path's last backslash part.
    attachment.name = name.empty() ? NameAfterLastBackslash(path) : name;
    // Splits the text into 72-character lines: a 55-byte file gives 76 characters, so one line of
    // 72 and one of 4.
    for (size_t at = 0; at < text.size(); at += kBase64LineLength)
        attachment.lines.push_back(text.substr(at, kBase64LineLength) + kLineEnd);
    m_Attachments.push_back(std::move(attachment));
}

void CMailMessage::AddPartLines(const Attachment& attachment, bool multipart)
{
    if (multipart)
        AddLine(std::string("--") + kBoundary);
    AddLine("Content-Type: application/x-msdownload; name=\"" + attachment.name + "\"");
    AddLine("Content-Transfer-Encoding: base64");
    AddLine("Content-Disposition: attachment; filename=\"" + attachment.name + "\"");
    // This empty line ends the part headers; in a single-part mail it also ends the mail's own
    // headers.
    AddLine("");
    m_Lines.insert(m_Lines.end(), attachment.lines.begin(), attachment.lines.end());
    AddLine("");
    AddLine("");
}

void CMailMessage::Build()
{
    // Running only once keeps repeated reads from appending the parts twice; attachments added
    // after the first read never appear.
    if (m_bBuilt)
        return;
    m_bBuilt = true;
    // Only two or more attachments need boundaries; zero or one gives a plain mail.
    const bool multipart = m_Attachments.size() > 1;
    if (multipart)
    {
        AddLine(std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"");
        AddLine("");
    }
    for (const Attachment& attachment : m_Attachments)
        AddPartLines(attachment, multipart);
    if (multipart)
        AddLine(std::string("--") + kBoundary + "--");
}

std::string CMailMessage::NextLine()
{
    Build();
    // Past the end, an empty string is returned instead of a line.
    if (m_uNextLine >= m_Lines.size())
        return std::string();
    return m_Lines[m_uNextLine++];
}

bool CMailMessage::HasMoreLines() const
{
    // Does not call Build, so before the first read it sees only the header lines.
    return m_uNextLine < m_Lines.size();
}

size_t CMailMessage::Read(char* buffer, size_t size)
{
    if (size == 0)
        return 0;
    Build();
    // Fetches a new line only when the previous one has been fully handed out.
    if (m_strPending.empty())
    {
        if (!HasMoreLines())
            return 0;
        m_strPending = NextLine();
    }
    const size_t copied = m_strPending.size() < size ? m_strPending.size() : size;
    memcpy(buffer, m_strPending.data(), copied);
    m_strPending.erase(0, copied);
    // Each call returns at most one line's remainder, even into a large buffer.
    return copied;
}

size_t MailReadCallback(char* buffer, size_t size, size_t count, void* message)
{
    // A zero-byte request or a null message returns 0 without building or reading the mail.
    if (size == 0 || count == 0 || !message)
        return 0;
    // size times count is the buffer's length in bytes.
    return static_cast<CMailMessage*>(message)->Read(buffer, size * count);
}
