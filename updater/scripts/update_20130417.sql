-- Exchange rates per currency and day, the web-shop fields of goods and the
-- VAT proposals of the company settings.
CREATE TABLE WALUTA_KURS (
    ID serial PRIMARY KEY,
    X_WALUTA integer REFERENCES WALUTA (ID) ON DELETE CASCADE,
    DATA_KURSU date,
    KURS numeric(14,4),
    DATA date
);
CREATE INDEX WALUTA_KURS_X_WALUTA_IDX ON WALUTA_KURS (X_WALUTA, DATA_KURSU);
##
ALTER TABLE TOWAR
    ADD COLUMN SHOPER_1 varchar(255),
    ADD COLUMN SHOPER_2 varchar(255),
    ADD COLUMN SHOPER_3 varchar(255),
    ADD COLUMN CREATE_DATE timestamp DEFAULT current_timestamp,
    ADD COLUMN MODIFY_DATE timestamp DEFAULT current_timestamp;
##
ALTER TABLE MIRT
    ADD COLUMN SHOPER_MODIFY_DATE timestamp DEFAULT NULL,
    ADD COLUMN B_VATBRUTTOFZ boolean DEFAULT false,
    ADD COLUMN B_VATWGPKWIU boolean DEFAULT false,
    ADD COLUMN B_LASTVATFS boolean DEFAULT false,
    ADD COLUMN B_VATKLIENT boolean DEFAULT false;
