-- Server and session probes. They read the backend's own process id and
-- the numeric version, which work over TCP and local sockets and on every
-- server version alike.

CREATE OR REPLACE FUNCTION KEL_SESSION_ID() RETURNS integer
LANGUAGE sql STABLE PARALLEL RESTRICTED AS
$$ SELECT pg_backend_pid() $$;
##
-- True when a connection with that process id is open on this database.
CREATE OR REPLACE FUNCTION KEL_SESSION_ID_EXISTS(integer) RETURNS boolean
LANGUAGE sql STABLE AS
$$ SELECT EXISTS (SELECT 1 FROM pg_stat_activity A
                   WHERE A.pid = $1 AND A.datname = current_database()) $$;
##
-- The version number ("15.10"), without the build text the server may add.
CREATE OR REPLACE FUNCTION KEL_SERVER_VERSION() RETURNS varchar
LANGUAGE sql STABLE AS
$$ SELECT CAST(COALESCE(substring(current_setting('server_version') FROM '^[0-9]+(?:\.[0-9]+)*'),
                        current_setting('server_version')) AS varchar(10)) $$;
##
-- 8 and 9 for the old servers (80400, 90600), 10 and above for the new.
CREATE OR REPLACE FUNCTION KEL_MAJOR_SERVER_VERSION() RETURNS integer
LANGUAGE sql STABLE AS
$$ SELECT current_setting('server_version_num')::integer / 10000 $$;
