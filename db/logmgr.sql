-- conf/LOGMGR.FDB: downloaded receiver log files and the log manager's settings.
-- Run by "qm7100-db init" on a new, empty database (dialect 3, character set WIN1252).
-- The program creates no objects; it checks GET_DB_VERSION and accepts only DBVER = 1.

CREATE TABLE CONFIG (
    COMMON BLOB SUB_TYPE 0   -- log manager settings record, 132 bytes; replaced by the defaults while empty
);

CREATE TABLE LOGS (
    ID     INTEGER NOT NULL PRIMARY KEY,
    SERIAL VARCHAR(8),
    DNAME  VARCHAR(255),
    DY     INTEGER,
    DM     INTEGER,
    DD     INTEGER,
    FNAME  VARCHAR(255),
    LFILE  BLOB SUB_TYPE 0,  -- the file, one zlib stream
    LSIZE  INTEGER,          -- uncompressed length
    FLAGS  INTEGER,          -- 0 inserted, 1 replaced by a newer download
    MDTCR  BIGINT            -- milliseconds from 1899-12-31 00:00 local time to the time of storing
);

-- One row per file: the download decision and the browsing order both use this key.
CREATE INDEX LOGS_KEY ON LOGS (SERIAL, DY, DM, DD, FNAME);

CREATE SEQUENCE GEN_LOGS_ID;

SET TERM ^ ;

CREATE TRIGGER LOGS_BI FOR LOGS ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_LOGS_ID, 1);
END^

CREATE PROCEDURE GET_DB_VERSION
RETURNS (DBVER INTEGER)
AS
BEGIN
    DBVER = 1;
END^

SET TERM ; ^

INSERT INTO CONFIG (COMMON) VALUES (NULL);
