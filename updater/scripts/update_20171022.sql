-- Objects of the master data that need every column of their tables in
-- place. The master-data tables refer to no table of another area, so no
-- references are added here.

-- Customers with their address lines as the description functions print
-- them: street and city, the street line alone, postal code and city. Empty
-- parts are left out with their separator; each line is cut to 120
-- characters.
CREATE OR REPLACE VIEW V_FIRMA AS
SELECT F.*,
       CAST(CONCAT_WS(', ', NULLIF(TRIM(F.FIRMA_ADRES), ''), NULLIF(TRIM(F.MIASTO), '')) AS varchar(120)) AS ADRES,
       CAST(TRIM(F.FIRMA_ADRES) AS varchar(120)) AS FIRMAULICA,
       CAST(CONCAT_WS(' ', NULLIF(TRIM(F.KOD), ''), NULLIF(TRIM(F.MIASTO), '')) AS varchar(120)) AS ADRESMIASTO
  FROM FIRMA F;
