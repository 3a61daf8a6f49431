#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace caseroll::server {

struct ClientReply {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case

    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;
using FieldList = std::vector<std::pair<std::string, std::string>>;

// A blocking HTTP/1.1 client for one server on 127.0.0.1; keeps its connection alive and
// reconnects once when the server has closed it.
class LoopbackClient {
public:
    explicit LoopbackClient(std::uint16_t port) : port_(port) {}
    // Connects from this local address (another of 127.0.0.0/8), as a second client would.
    LoopbackClient(std::uint16_t port, std::string source)
        : port_(port), source_(std::move(source)) {}

    Result<ClientReply> request(std::string_view method, std::string_view target, std::string body,
                                const HeaderList& headers = {},
                                std::string_view contentType = "application/x-www-form-urlencoded");
    Result<ClientReply> postForm(std::string_view target, const FieldList& fields,
                                 const HeaderList& headers = {});
    Result<ClientReply> get(std::string_view target, const HeaderList& headers = {});

private:
    Result<ClientReply> once(std::string_view method, std::string_view target,
                             const std::string& body, const HeaderList& headers,
                             std::string_view contentType);

    std::uint16_t port_;
    std::string source_;
    boost::asio::io_context ioc_;
    std::optional<boost::beast::tcp_stream> stream_;
};

}  // namespace caseroll::server
