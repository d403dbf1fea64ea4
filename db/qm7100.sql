-- conf/qm7100.FDB: device registry, groups, program settings and map picture.
-- Run by "qm7100-db init" on a new, empty database (dialect 3, character set WIN1252); it
-- then stores the default program settings record in CONFIG.COMMON.
-- The program creates no objects; it checks GET_DB_VERSION and accepts only DBVER = 5.

CREATE TABLE CONFIG (
    COMMON BLOB SUB_TYPE 0,  -- program settings record, 73 bytes
    MAP    BLOB SUB_TYPE 0   -- map picture, one zlib stream; empty or NULL when there is none
);

CREATE TABLE GROUPS (
    ID     INTEGER NOT NULL PRIMARY KEY,
    SUBPOS INTEGER,
    CONFIG BLOB SUB_TYPE 0   -- int32 name length n, then n name bytes
);

CREATE TABLE DEVICES (
    ID     INTEGER NOT NULL PRIMARY KEY,
    SUBPOS INTEGER,
    CONFIG BLOB SUB_TYPE 0   -- device configuration record, 798 bytes
);

CREATE INDEX GROUPS_SUBPOS ON GROUPS (SUBPOS);
CREATE INDEX DEVICES_SUBPOS ON DEVICES (SUBPOS);

CREATE SEQUENCE GEN_GROUPS_ID;
CREATE SEQUENCE GEN_DEVICES_ID;

SET TERM ^ ;

CREATE TRIGGER GROUPS_BI FOR GROUPS ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_GROUPS_ID, 1);
END^

CREATE TRIGGER DEVICES_BI FOR DEVICES ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.ID IS NULL) THEN
        NEW.ID = GEN_ID(GEN_DEVICES_ID, 1);
END^

CREATE PROCEDURE GET_DB_VERSION
RETURNS (DBVER INTEGER)
AS
BEGIN
    DBVER = 5;
END^

SET TERM ; ^

INSERT INTO CONFIG (COMMON, MAP) VALUES (NULL, NULL);
