-- The chat server of a local caseroll deployment: loopback only, players sign in without an
-- account, one persistent room "general" whose history survives restarts.
--
-- Started by scripts/run.sh (and by the tests) as
--   CASEROLL_CHAT_DATA=DIR CASEROLL_CHAT_PORT=PORT prosody -F --config deploy/prosody/caseroll.cfg.lua
-- DIR holds the room, its history, the log and the pid file. CASEROLL_CHAT_AS_ROOT=1 lets a
-- throwaway instance run under root (CI containers); leave it unset anywhere else.
-- For a deployment with TLS and real accounts see the README.

local data = ENV_CASEROLL_CHAT_DATA or "/var/lib/caseroll-chat"
local port = tonumber(ENV_CASEROLL_CHAT_PORT or "8482")

data_path = data
pidfile = data .. "/prosody.pid"
run_as_root = ENV_CASEROLL_CHAT_AS_ROOT == "1"

-- Loopback only: nothing here is encrypted.
interfaces = { "127.0.0.1" }
c2s_ports = { port }
c2s_direct_tls_ports = {}
s2s_ports = {}
component_ports = {}
http_ports = {}
https_ports = {}
admin_socket = data .. "/prosody.sock"

c2s_require_encryption = false
allow_unencrypted_plain_auth = false

modules_enabled = {
    "disco";
    "ping";
    "saslauth";
}
modules_disabled = { "s2s"; "offline"; "http" }

log = {
    { levels = { min = "info" }, to = "file", filename = data .. "/prosody.log" };
}

-- The room's archive is kept in SQLite: the file store rewrites a full archive whenever it is
-- over its quota, so once a week's chat reached 10,000 messages every further one cost
-- tens of milliseconds. Everything else stays in the file store.
storage = { muc_log = "sql" }
default_storage = "internal"
sql = { driver = "SQLite3", database = "chat.sqlite" }
certificates = data

VirtualHost "localhost"
    authentication = "anonymous"
    -- Anonymous sessions may not talk to other servers.
    disallow_s2s = true

Component "conference.localhost" "muc"
    modules_enabled = { "muc_mam" }
    -- Players create nothing but the one room; it stays when empty and keeps its history.
    restrict_room_creation = false
    muc_room_locking = false
    muc_room_default_persistent = true
    muc_room_default_public = true
    muc_room_default_history_length = 20
    muc_log_by_default = true
    muc_log_all_rooms = true
    muc_log_expires_after = "1w"
