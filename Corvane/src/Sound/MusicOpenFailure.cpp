/*
 * Turns an error code into a few words by looking it up in one of three tables: C file-open
 * errors, Vorbis open results and DirectShow render results. A code missing from its table is
 * written into a fallback text together with its number, so every code gets some description.
 */
#include "MusicOpenFailure.h"

#include <vfwmsgs.h>
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <iterator>

namespace
{
struct SFailureWords
{
    long code;
    const char* words;
};

// Keyed by errno values of a file that failed to open.
constexpr SFailureWords kFileOpenErrors[] = {
    {ENOENT, "no such file"},
    {EACCES, "the file may not be read"},
    {EMFILE, "too many files are open"},
    {EINVAL, "not a valid file name"},
};

constexpr SFailureWords kVorbisOpenErrors[] = {
    {OV_ENOTVORBIS, "not an Ogg Vorbis stream"},
    {OV_EREAD, "the file cannot be read"},
    {OV_EBADHEADER, "its Vorbis headers are damaged"},
    {OV_EVERSION, "a Vorbis version this decoder does not know"},
    {OV_EFAULT, "the decoder failed on it"},
};

// What DirectShow answers for a file it cannot find, and for one no filter of the system plays.
constexpr SFailureWords kRenderErrors[] = {
    {long(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)), "no such file"},
    {long(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)), "no such file"},
    {long(VFW_E_NOT_FOUND), "no such file"},
    {long(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), "the file may not be read"},
    {long(VFW_E_UNKNOWN_FILE_TYPE), "no filter of the system plays its kind of file"},
    {long(VFW_E_UNSUPPORTED_STREAM), "no filter of the system plays its kind of file"},
    {long(VFW_E_CANNOT_RENDER), "no filter of the system plays its kind of file"},
    {long(VFW_E_INVALID_FILE_FORMAT), "its data is not of the kind its name says"},
};

// Linear search over the fixed-size table, whose size the template takes from the array type; the
// first entry with an equal code wins.
template <size_t t_Count>
std::string Describe(const SFailureWords (&table)[t_Count], long code, const char* otherwise)
{
    for (const SFailureWords& entry : table)
    {
        if (entry.code == code)
            return entry.words;
    }
    // The fallback is formatted with the code as a long into 96 bytes; snprintf cuts longer text
    // and always terminates it.
    char words[96] = {};
    std::snprintf(words, sizeof(words), otherwise, code);
    return words;
}
}  // namespace

std::string DescribeFileOpenError(int error)
{
    return Describe(kFileOpenErrors, error, "the file does not open (error %ld)");
}

std::string DescribeVorbisOpenError(int result)
{
    return Describe(kVorbisOpenErrors, result, "the decoder refuses it (%ld)");
}

std::string DescribeRenderError(HRESULT result)
{
    // The HRESULT is widened to long so it compares with the table's long codes, and a code not in
    // the table is printed in hexadecimal.
    return Describe(kRenderErrors, long(result), "DirectShow cannot play it (%lx)");
}
