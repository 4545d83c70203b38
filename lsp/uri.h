// Host paths and the file:// URIs the protocol names documents by.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lsp {

// The host path of a file:// URI (percent escapes decoded), or none for any
// other URI (another host, no path, a NUL byte).
std::optional<std::string> uri_path(std::string_view uri);

// The file:// URI of a host path: every byte but the unreserved ones and
// "/" percent-encoded.
std::string file_uri(std::string_view path);

}  // namespace lsp
