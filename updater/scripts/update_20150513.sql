-- Expiry dates on the lines that bring goods in: purchase invoice lines,
-- receipt lines and stocktaking lines.
ALTER TABLE FZ_X_POZYCJA ADD COLUMN DATA_WAZNOSCI date;
ALTER TABLE PZ_X_TOWAR ADD COLUMN DATA_WAZNOSCI date;
ALTER TABLE IW_X_TOWAR ADD COLUMN DATA_WAZNOSCI date;
