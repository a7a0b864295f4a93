-- Barcode definitions used for labels, and the network connection of fiscal
-- printers.
CREATE TABLE KOD_KRESKOWY (
    ID serial PRIMARY KEY,
    NAZWA varchar(255)
);
##
CREATE TABLE KOD_KRESKOWY_PARAMETR (
    ID serial PRIMARY KEY,
    X_KOD_KRESKOWY integer REFERENCES KOD_KRESKOWY (ID) ON DELETE NO ACTION,
    NAZWA varchar(255),
    WARTOSC varchar(255),
    WARTOSC_DOMYSLNA varchar(255)
);
CREATE INDEX KOD_KRESKOWY_PARAMETR_X_KOD_KRESKOWY_IDX ON KOD_KRESKOWY_PARAMETR (X_KOD_KRESKOWY);
##
ALTER TABLE TOWAR ADD COLUMN X_KOD_KRESKOWY integer REFERENCES KOD_KRESKOWY (ID) ON DELETE NO ACTION;
CREATE INDEX TOWAR_X_KOD_KRESKOWY_IDX ON TOWAR (X_KOD_KRESKOWY);
##
ALTER TABLE DF
    ADD COLUMN IP4 varchar(15),
    ADD COLUMN PORT varchar(4),
    ADD COLUMN TYP_PODLACZENIA integer DEFAULT 0 NOT NULL,
    ADD COLUMN PROTOKOL integer DEFAULT 0 NOT NULL;
##
-- The barcode symbologies of the label window (ids 1..52 in this order)
-- and the drawing parameters of each with their defaults.
INSERT INTO KOD_KRESKOWY ( ID, NAZWA ) VALUES
    ( 1, 'Codabar' ),
    ( 2, 'Code11' ),
    ( 3, 'Code25Industrial' ),
    ( 4, 'Code25Invert' ),
    ( 5, 'IATA' ),
    ( 6, 'Code25Interleaved' ),
    ( 7, 'Code25Matrix' ),
    ( 8, 'Code25Datalogic' ),
    ( 9, 'Coop25' ),
    ( 10, 'Leitcode' ),
    ( 11, 'Identcode' ),
    ( 12, 'ITF-6' ),
    ( 13, 'ITF-14' ),
    ( 14, 'ITF-16' ),
    ( 15, 'Code39' ),
    ( 16, 'UPU' ),
    ( 17, 'Code39Extension' ),
    ( 18, 'Code32' ),
    ( 19, 'PZN' ),
    ( 20, 'Code93' ),
    ( 21, 'Code93Extension' ),
    ( 22, 'Plessey' ),
    ( 23, 'MSI' ),
    ( 24, 'Telepen' ),
    ( 25, 'PharmacodeOneTrack' ),
    ( 26, 'PharmacodeTwoTrack' ),
    ( 27, 'Upc-A' ),
    ( 28, 'Upc-E' ),
    ( 29, 'Upc-E0' ),
    ( 30, 'Upc-E1' ),
    ( 31, 'EAN-2' ),
    ( 32, 'EAN-5' ),
    ( 33, 'EAN-13' ),
    ( 34, 'EAN-8' ),
    ( 35, 'Code-128' ),
    ( 36, 'EAN-128' ),
    ( 37, 'Flattermarken' ),
    ( 38, 'BC309' ),
    ( 39, 'BC412' ),
    ( 40, 'Clocked-35' ),
    ( 41, 'FIM' ),
    ( 42, 'Patch Code' ),
    ( 43, 'PlaNet' ),
    ( 44, 'PostNet' ),
    ( 45, 'Channel Code' ),
    ( 46, 'KIX4S' ),
    ( 47, 'JapanPost' ),
    ( 48, 'RM4SCC' ),
    ( 49, 'AP4SC' ),
    ( 50, 'CPC Binary' ),
    ( 51, 'PostBar' ),
    ( 52, 'OneCode' );
SELECT setval('KOD_KRESKOWY_ID_SEQ', 52);
##
INSERT INTO KOD_KRESKOWY_PARAMETR ( X_KOD_KRESKOWY, NAZWA, WARTOSC, WARTOSC_DOMYSLNA )
SELECT K.ID, 'Barcode', S.W, S.W FROM KOD_KRESKOWY K
  JOIN ( VALUES
    ( 'Codabar', 'A12345B' ),
    ( 'Code11', '1234567890' ),
    ( 'Code25Industrial', '1234567890' ),
    ( 'Code25Invert', '1234567890' ),
    ( 'IATA', '1234567890' ),
    ( 'Code25Interleaved', '1234567890' ),
    ( 'Code25Matrix', '1234567890' ),
    ( 'Code25Datalogic', '1234567890' ),
    ( 'Coop25', '1234567890' ),
    ( 'Leitcode', '1234567890123' ),
    ( 'Identcode', '12345678901' ),
    ( 'ITF-6', '12345' ),
    ( 'ITF-14', '1234567890123' ),
    ( 'ITF-16', '123456789012345' ),
    ( 'Code39', '1234567890' ),
    ( 'UPU', '1234567890' ),
    ( 'Code39Extension', '1234567890' ),
    ( 'Code32', '12345678' ),
    ( 'PZN', '123456' ),
    ( 'Code93', '1234567890' ),
    ( 'Code93Extension', '1234567890' ),
    ( 'Plessey', '1234567890' ),
    ( 'MSI', '1234567890' ),
    ( 'Telepen', '1234567890' ),
    ( 'PharmacodeOneTrack', '1234' ),
    ( 'PharmacodeTwoTrack', '1234' ),
    ( 'Upc-A', '01234567890' ),
    ( 'Upc-E', '123456' ),
    ( 'Upc-E0', '0123456' ),
    ( 'Upc-E1', '1123456' ),
    ( 'EAN-2', '12' ),
    ( 'EAN-5', '12345' ),
    ( 'EAN-13', '590123412345' ),
    ( 'EAN-8', '1234567' ),
    ( 'Code-128', '1234567890' ),
    ( 'EAN-128', '[10]1234567890' ),
    ( 'Flattermarken', '1234567890' ),
    ( 'BC309', '1234567890' ),
    ( 'BC412', 'AQ45670' ),
    ( 'Clocked-35', '1234567890' ),
    ( 'FIM', 'A' ),
    ( 'Patch Code', '1' ),
    ( 'PlaNet', '12345678901' ),
    ( 'PostNet', '12345' ),
    ( 'Channel Code', '123456' ),
    ( 'KIX4S', '1234567890' ),
    ( 'JapanPost', '1234567890' ),
    ( 'RM4SCC', '1234567890' ),
    ( 'AP4SC', '12345678' ),
    ( 'CPC Binary', '1234567890' ),
    ( 'PostBar', '1234567890' ),
    ( 'OneCode', '01234567094987654321' )
  ) AS S ( NAZWA, W ) ON S.NAZWA = K.NAZWA
ORDER BY K.ID;
##
INSERT INTO KOD_KRESKOWY_PARAMETR ( X_KOD_KRESKOWY, NAZWA, WARTOSC, WARTOSC_DOMYSLNA )
SELECT K.ID, P.NAZWA, P.W, P.W FROM KOD_KRESKOWY K
  CROSS JOIN ( VALUES
    ( 1, 'Module', '1' ),
    ( 2, 'Ratio', '2.0' ),
    ( 3, 'Height', '90' ),
    ( 4, 'LeftMargin', '5' ),
    ( 5, 'TopMargin', '5' ),
    ( 6, 'Stretch', 'False' ),
    ( 7, 'BarcodeWidth', '-5' ),
    ( 8, 'BarcodeHeight', '-5' ),
    ( 9, 'StretchTextHeight', 'False' ),
    ( 10, 'DisplayText', 'dtBarcode' ),
    ( 11, 'TextFont', 'Arial,9' ),
    ( 12, 'ExtraFontSize', '0' ),
    ( 13, 'TextPosition', 'tpBottomOut' ),
    ( 14, 'TextAlignment', 'taCenter' ),
    ( 15, 'TextCSpacing', '0' ),
    ( 16, 'TextHSpacing', '0' ),
    ( 17, 'TextVSpacing', '0' ),
    ( 18, 'ShowQuietZoneMark', 'False' ),
    ( 19, 'LeftQuietZoneSpacing', '0' ),
    ( 20, 'RightQuietZoneSpacing', '0' ),
    ( 21, 'SplitText', 'False' ),
    ( 22, 'ShowGuards', 'False' ),
    ( 23, 'HideCheckDigitsText', 'False' ),
    ( 24, 'BarColor', '(Default)' ),
    ( 25, 'SpaceColor', '(Default)' ),
    ( 26, 'Locked', 'False' )
  ) AS P ( NR, NAZWA, W )
ORDER BY K.ID, P.NR;
##
-- The retail symbologies place their text by guards of their own.
UPDATE KOD_KRESKOWY_PARAMETR SET WARTOSC = 'taCustom', WARTOSC_DOMYSLNA = 'taCustom'
 WHERE NAZWA = 'TextAlignment' AND X_KOD_KRESKOWY IN ( SELECT ID FROM KOD_KRESKOWY
       WHERE NAZWA IN ( 'Upc-A', 'Upc-E', 'Upc-E0', 'Upc-E1', 'EAN-2', 'EAN-5', 'EAN-13', 'EAN-8' ) );
##
INSERT INTO KOD_KRESKOWY_PARAMETR ( X_KOD_KRESKOWY, NAZWA, WARTOSC, WARTOSC_DOMYSLNA )
SELECT K.ID, P.NAZWA, CASE WHEN P.NAZWA = 'CheckMethod' THEN M.METODA ELSE P.W END,
       CASE WHEN P.NAZWA = 'CheckMethod' THEN M.METODA ELSE P.W END
  FROM KOD_KRESKOWY K
  JOIN ( VALUES ( 'Code11', 'cmMod11' ), ( 'MSI', 'cmMod10' ), ( 'EAN-128', 'cmMod103' ) ) AS M ( NAZWA, METODA )
    ON M.NAZWA = K.NAZWA
  CROSS JOIN ( VALUES ( 1, 'AutoCheckDigit', 'True' ), ( 2, 'CheckStart', '0' ), ( 3, 'CheckLength', '-1' ),
                      ( 4, 'CheckMethod', NULL ), ( 5, 'Mod11Weighting', '7' ), ( 6, 'NumberCheckDigit', '1' ) )
       AS P ( NR, NAZWA, W )
 ORDER BY K.ID, P.NR;
##
INSERT INTO KOD_KRESKOWY_PARAMETR ( X_KOD_KRESKOWY, NAZWA, WARTOSC, WARTOSC_DOMYSLNA )
SELECT K.ID, P.NAZWA, 'False', 'False' FROM KOD_KRESKOWY K
  CROSS JOIN ( VALUES ( 1, 'Bidirectional' ), ( 2, 'UKMode' ) ) AS P ( NR, NAZWA )
 WHERE K.NAZWA = 'Plessey' ORDER BY P.NR;
##
INSERT INTO KOD_KRESKOWY_PARAMETR ( X_KOD_KRESKOWY, NAZWA, WARTOSC, WARTOSC_DOMYSLNA )
SELECT K.ID, 'BarColors', '(Default)', '(Default)' FROM KOD_KRESKOWY K
 WHERE K.NAZWA IN ( 'PharmacodeOneTrack', 'PharmacodeTwoTrack' ) ORDER BY K.ID;
