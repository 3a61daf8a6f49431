/*
 * Sends one blocking HTTP request at a time over a connection kept in stream_ between calls. get
 * and postForm go through request, which runs once and repeats it if a kept connection fails. once
 * connects when stream_ is empty, writes the request and reads the whole answer; it empties
 * stream_ on failure or when the connection will not be kept alive.
 */
#include "client/loopback_client.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cctype>

#include "client/form_encode.hpp"

namespace caseroll::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

Result<ClientReply> LoopbackClient::request(std::string_view method, std::string_view target,
                                            std::string body, const HeaderList& headers,
                                            std::string_view contentType) {
    // Must be read before once, which fills stream_ itself. A failed once leaves stream_ empty, so
    // the second call connects anew; a failure on a fresh connection is returned without a retry.
    const bool reused = stream_.has_value();
    auto r = once(method, target, body, headers, contentType);
    // A kept-alive connection may have been closed by the server in the meantime.
    if (!r && reused) r = once(method, target, body, headers, contentType);
    return r;
}

Result<ClientReply> LoopbackClient::postForm(std::string_view target, const FieldList& fields,
                                             const HeaderList& headers) {
    return request("POST", target, encodeForm(fields), headers);
}

Result<ClientReply> LoopbackClient::get(std::string_view target, const HeaderList& headers) {
    // The empty content type keeps once from sending a Content-Type header.
    return request("GET", target, {}, headers, {});
}

Result<ClientReply> LoopbackClient::once(std::string_view method, std::string_view target,
                                         const std::string& body, const HeaderList& headers,
                                         std::string_view contentType) {
    beast::error_code ec;
    if (!stream_) {
        stream_.emplace(ioc_);
        // The local address must be set before connect, which would otherwise pick one itself.
        if (!source_.empty()) {
            auto& socket = stream_->socket();
            if (!socket.open(asio::ip::tcp::v4(), ec))
                socket.bind(asio::ip::tcp::endpoint(asio::ip::make_address(source_, ec), 0), ec);
            if (ec) {
                stream_.reset();
                return Error{"bind " + source_ + ": " + ec.message()};
            }
        }
        stream_->connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port_), ec);
        if (ec) {
            stream_.reset();
            return Error{"connect: " + ec.message()};
        }
    }
    http::request<http::string_body> req;
    req.method_string(beast::string_view(method.data(), method.size()));
    req.target(beast::string_view(target.data(), target.size()));
    req.version(11);
    req.set(http::field::host, "127.0.0.1");
    if (!contentType.empty())
        req.set(http::field::content_type,
                beast::string_view(contentType.data(), contentType.size()));
    for (const auto& [name, value] : headers) req.set(name, value);
    req.body() = body;
    // Must follow the body, since it sets Content-Length from the body's size.
    req.prepare_payload();
    http::write(*stream_, req, ec);
    if (ec) {
        stream_.reset();
        return Error{"write: " + ec.message()};
    }
    beast::flat_buffer buffer;
    buffer.reserve(64u << 10);  // room for large reads, or a big answer comes in tiny ones
    http::response_parser<http::string_body> parser;
    // Without this, an answer above the parser's default limit would end in a read error.
    parser.body_limit(boost::none);
    http::read(*stream_, buffer, parser, ec);
    if (ec) {
        stream_.reset();
        return Error{"read: " + ec.message()};
    }
    auto& res = parser.get();
    ClientReply out{static_cast<int>(res.result_int()), std::move(res.body()), {}};
    for (const auto& field : res) {
        std::string name(field.name_string());
        // Lower case lets ClientReply::header find a name however the server wrote it. If a header
        // is repeated, the last value stays.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out.headers[name] = std::string(field.value());
    }
    if (!res.keep_alive()) stream_.reset();
    return out;
}

}  // namespace caseroll::server
