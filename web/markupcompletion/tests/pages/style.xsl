<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="a.xsl"/>
  <xsl:output method="html" indent="yes"/>
  <xsl:param name="p" select="1"/>
  <xsl:template match="/">
    <xsl:for-each select="item"><xsl:sort select="@n" order="descending"/><xsl:value-of select="."/></xsl:for-each>
    <xsl:choose><xsl:when test="1"><xsl:text>x</xsl:text></xsl:when><xsl:otherwise><xsl:copy-of select="."/></xsl:otherwise></xsl:choose>
    <xsl:apply-templates select="x" mode="m"><xsl:with-param name="a">1</xsl:with-param></xsl:apply-templates>
    <xsl:element name="e"><xsl:attribute name="b">v</xsl:attribute></xsl:element>
  </xsl:template>
</xsl:stylesheet>
