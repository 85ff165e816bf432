<?xml version="1.0" encoding="UTF-8"?>
<!--
  Runscope: renders a VIREO-LC method (root element <batch>) as an HTML page.
  Generic over element names: every element with child elements becomes a titled group,
  its simple children (text only) and its attributes become rows of a parameter table,
  and nested groups follow, indented, in document order.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes" doctype-system="about:legacy-compat"/>

  <xsl:template match="/">
    <html>
      <head>
        <title>Method<xsl:call-template name="title-suffix"/></title>
        <style>
          body { font-family: Segoe UI, Arial, Helvetica, sans-serif; font-size: 10pt; margin: 0; color: #1d2733; }
          header { background: #6e94b9; color: white; padding: 10px 16px; }
          header h1 { margin: 0; font-size: 15pt; }
          header p { margin: 4px 0 0 0; font-size: 9pt; }
          main { padding: 8px 16px 24px 16px; }
          section { margin: 10px 0 0 0; }
          section section { margin-left: 18px; border-left: 3px solid #d5e0eb; padding-left: 10px; }
          h2, h3, h4, h5, h6 { margin: 12px 0 4px 0; color: #2f5478; }
          h2 { font-size: 13pt; } h3 { font-size: 12pt; } h4 { font-size: 11pt; } h5, h6 { font-size: 10pt; }
          table { border-collapse: collapse; margin: 2px 0 6px 0; min-width: 420px; }
          th, td { border: 1px solid #c9d4df; padding: 3px 8px; text-align: left; vertical-align: top; }
          th { background: #e8eef5; }
          td.name { font-weight: 600; white-space: nowrap; }
          td.value { font-family: Consolas, Menlo, monospace; }
          tr:nth-child(even) td { background: #f6f9fc; }
          .unit { color: #6b7785; }
          .empty { color: #9aa5b1; font-style: italic; }
        </style>
      </head>
      <body>
        <header>
          <h1>Method<xsl:call-template name="title-suffix"/></h1>
          <p>Root element &lt;<xsl:value-of select="name(*)"/>&gt;</p>
        </header>
        <main>
          <xsl:apply-templates select="*" mode="group">
            <xsl:with-param name="depth" select="1"/>
          </xsl:apply-templates>
        </main>
      </body>
    </html>
  </xsl:template>

  <!-- A name of the document taken from a name-like attribute or child of the root. -->
  <xsl:template name="title-suffix">
    <xsl:variable name="label" select="(*/@name | */@Name | */@title | */name | */Name)[1]"/>
    <xsl:if test="normalize-space($label)">
      <xsl:text>: </xsl:text>
      <xsl:value-of select="normalize-space($label)"/>
    </xsl:if>
  </xsl:template>

  <!-- An element with child elements: a heading, a table of its simple parameters, then its groups. -->
  <xsl:template match="*" mode="group">
    <xsl:param name="depth"/>
    <xsl:variable name="level">
      <xsl:choose>
        <xsl:when test="$depth &gt; 5">6</xsl:when>
        <xsl:otherwise><xsl:value-of select="$depth + 1"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <section>
      <xsl:element name="{concat('h', $level)}">
        <xsl:value-of select="name()"/>
        <xsl:variable name="same" select="count(../*[name() = name(current())])"/>
        <xsl:if test="$same &gt; 1 and parent::*">
          <xsl:text> </xsl:text>
          <xsl:value-of select="count(preceding-sibling::*[name() = name(current())]) + 1"/>
        </xsl:if>
        <xsl:variable name="label" select="(@name | @Name | @id | @type)[1]"/>
        <xsl:if test="normalize-space($label)">
          <xsl:text>: </xsl:text>
          <xsl:value-of select="$label"/>
        </xsl:if>
      </xsl:element>
      <xsl:variable name="simple" select="*[not(*)]"/>
      <xsl:if test="@* or $simple or normalize-space(text())">
        <table>
          <tr><th>Parameter</th><th>Value</th></tr>
          <xsl:for-each select="@*">
            <tr><td class="name">@<xsl:value-of select="name()"/></td><td class="value"><xsl:value-of select="."/></td></tr>
          </xsl:for-each>
          <xsl:if test="normalize-space(text())">
            <tr><td class="name">(text)</td><td class="value"><xsl:value-of select="normalize-space(text())"/></td></tr>
          </xsl:if>
          <xsl:apply-templates select="$simple" mode="row"/>
        </table>
      </xsl:if>
      <xsl:apply-templates select="*[*]" mode="group">
        <xsl:with-param name="depth" select="$depth + 1"/>
      </xsl:apply-templates>
    </section>
  </xsl:template>

  <!-- A simple parameter. Written as <flow unit="ul/min">1.5</flow> or as
       <param name="flow" value="1.5" unit="ul/min"/>: the name and the value are found in
       either form, other attributes show beside the value. -->
  <xsl:template match="*" mode="row">
    <xsl:variable name="label" select="(@name | @Name | @key | @Key)[1]"/>
    <xsl:variable name="value" select="(@value | @Value)[1]"/>
    <tr>
      <td class="name">
        <xsl:choose>
          <xsl:when test="normalize-space($label)"><xsl:value-of select="$label"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="name()"/></xsl:otherwise>
        </xsl:choose>
      </td>
      <td class="value">
        <xsl:choose>
          <xsl:when test="string-length(.) &gt; 0"><xsl:value-of select="."/></xsl:when>
          <xsl:when test="$value"><xsl:value-of select="$value"/></xsl:when>
          <xsl:when test="not(@*)"><span class="empty">(empty)</span></xsl:when>
        </xsl:choose>
        <xsl:for-each select="@*[not($label and count(. | $label) = 1) and not($value and count(. | $value) = 1)]">
          <xsl:text> </xsl:text>
          <span class="unit"><xsl:value-of select="name()"/>=<xsl:value-of select="."/></span>
        </xsl:for-each>
      </td>
    </tr>
  </xsl:template>
</xsl:stylesheet>
